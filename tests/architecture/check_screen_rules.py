#!/usr/bin/env python3
"""House rules for screens, feature widgets and the kit, checked on the module's source tree.

Feature screens (app/screens) and feature widgets (app/widgets) are built from the design kit and the
theme's tokens, so a screen that styles, sizes or spaces itself by hand, or carries its own copy of a
kit builder, drifts from every other screen at the next change of the kit. Rules (the id in brackets
is what a pending entry names):

  [kit-copy]     no function at namespace scope named like a kit builder (KIT_BUILDERS below);
  [progress-bar] no QProgressBar (the kit has a spinner and a progress bar);
  [style-sheet]  no setStyleSheet;
  [hex-colour]   no colour literal ("#a1b2c3", QColor(0x...), 0xffa1b2c3): AppColors and Brand;
  [type-size]    no numeric type size (BrandText::body(13, heading(18, setPixelSize(12,
                 setPointSize(, .size = 18, withSize(12): TypeSize tokens and text roles;
  [spacing]      no numeric margins or spacing other than 0 (setSpacing(8, addSpacing(8,
                 setContentsMargins(0, 8, 0, 0), QMargins(8, ...)): Space tokens and gaps;
  [raw-widget]   no raw QLabel or QPushButton (new QLabel, #include <QPushButton>): the kit's labels
                 and pressables;
  [backend]      (screens only) no backend client header: providers call the backend;
  [json]         (screens only) no QJsonDocument/QJsonObject: providers read the wire;
  [error-text]   (whole module) errorText is defined once, in core/error_text;
  [kit-include]  (presentation) the kit includes nothing from widgets/, screens/ or root/.

A file that breaks a rule today is listed in the pending list with the rules it still breaks; it is
excused for those rules only. A pending entry whose file no longer breaks a listed rule is an error
itself, so the list only shrinks: whoever fixes a file deletes its rule (or its line) from the list.

Usage: check_screen_rules.py <module source folder> <pending list>
Prints "<file>:<line>: <rule>: <what>" per finding and exits 1 when there is one.
"""
import os
import re
import sys

# Names of the kit's builders, and of the private helpers screens grew in their place (each found in
# two or more screens or widgets): a screen defines none of them, it calls the kit.
KIT_BUILDERS = (
    "emptyState makeEmptyState errorCard loadingCard iconButton actionButton row statusRow detailRow "
    "infoRow statRow statItem statCard text textLine wrapped muted label iconLabel card clearLayout "
    "clearBox boxLayout column scrollingColumn scrolling gap spacer divider thinBar severityDot "
    "sectionHeader sectionTitle badge pill tintedPill chip iconTile field"
).split()

RULE_TEXT = {
    "kit-copy": "a private copy of a kit builder (use app/presentation/kit)",
    "progress-bar": "QProgressBar (use the kit's spinner or progress bar)",
    "style-sheet": "a style sheet (style through the kit and the theme)",
    "hex-colour": "a colour literal (use AppColors/Brand)",
    "type-size": "a numeric type size (use TypeSize tokens or a text role)",
    "spacing": "numeric margins or spacing (use Space tokens or a Gap)",
    "raw-widget": "a raw QLabel/QPushButton (use the kit's labels and pressables)",
    "backend": "a screen calls the backend (a provider does)",
    "json": "a screen parses JSON (a provider reads the wire)",
    "error-text": "a second errorText (use core/error_text.h)",
    "kit-include": "the kit includes a feature header",
}

SOURCE_SUFFIXES = (".cpp", ".h")
NUMBER = r"[0-9]+(?:\.[0-9]*)?"

# Line rules: (rule, compiled pattern, folders it applies to).
FEATURE = ("screens/", "widgets/")
SCREENS = ("screens/",)
LINE_RULES = [
    ("progress-bar", re.compile(r"\bQProgressBar\b"), FEATURE),
    ("style-sheet", re.compile(r"\bsetStyleSheet\s*\("), FEATURE),
    ("hex-colour",
     re.compile(r'"#(?:[0-9A-Fa-f]{3,4}|[0-9A-Fa-f]{6}|[0-9A-Fa-f]{8})"|#[0-9A-Fa-f]{6}\b'
                r"|\bQColor\s*\(\s*0[xX]|\b0[xX][0-9A-Fa-f]{8}\b"), FEATURE),
    ("type-size",
     re.compile(r"\b(?:BrandText::)?(?:heading|body|mono)\(\s*" + NUMBER + r"\s*[,)]"
                r"|\bBrandText::(?:display|h2|label)\([^,()]*(?:\([^()]*\)[^,()]*)*,\s*" + NUMBER +
                r"\s*[,)]"
                r"|\bset(?:PixelSize|PointSize|PointSizeF)\s*\("
                r"|\.size\s*=\s*" + NUMBER + r"\s*[,;}]"
                r"|\bwithSize\(\s*" + NUMBER + r"\s*\)"), FEATURE),
    ("raw-widget",
     re.compile(r"\bnew\s+(?:QLabel|QPushButton)\b"
                r"|#\s*include\s*<(?:QtWidgets/)?(?:QLabel|QPushButton|qlabel\.h|qpushbutton\.h)>"), FEATURE),
    ("backend", re.compile(r'#\s*include\s*"services/api/'), SCREENS),
    ("json", re.compile(r"\bQJson(?:Document|Object)\b"), SCREENS),
    ("kit-include", re.compile(r'#\s*include\s*"(?:widgets|screens|root)/'), ("presentation/",)),
]

# Spacing: the numbers of these calls must all be 0 (a token name or an expression passes).
SPACING_CALL = re.compile(
    r"\b(?:set(?:Horizontal|Vertical)?Spacing|addSpacing|setContentsMargins|QMargins|QMarginsF)\s*\(([^()]*)\)")
NUMERIC_ARG = re.compile(r"^\s*-?" + NUMBER + r"\s*$")

DEFINITION_START = re.compile(
    r"^(?:(?:static|inline|constexpr|\[\[nodiscard\]\])[ \t]+)*[A-Za-z_][\w:<>,*& \t]*?[ \t*&]\*?"
    r"(?P<name>[A-Za-z_]\w*)\s*\(", re.M)
QUALIFIED_ERROR_TEXT = re.compile(r"^[A-Za-z_][\w:<>,*& \t]*?[ \t*&:]errorText\s*\(", re.M)


def blank_comments(text):
    """The source with comments replaced by spaces (newlines kept, strings untouched)."""
    out = []
    i, n = 0, len(text)
    while i < n:
        c = text[i]
        if c == "/" and text.startswith("//", i):
            j = text.find("\n", i)
            j = n if j < 0 else j
            out.append(" " * (j - i))
            i = j
        elif c == "/" and text.startswith("/*", i):
            j = text.find("*/", i + 2)
            j = n if j < 0 else j + 2
            out.append(re.sub(r"[^\n]", " ", text[i:j]))
            i = j
        elif c in "\"'":
            j = i + 1
            while j < n and text[j] != c and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            out.append(text[i:j + 1])
            i = j + 1
        else:
            out.append(c)
            i += 1
    return "".join(out)


def is_definition(text, open_paren):
    """Whether the parameter list opening at `open_paren` is followed by a body, not a `;`."""
    depth = 0
    for i in range(open_paren, len(text)):
        if text[i] == "(":
            depth += 1
        elif text[i] == ")":
            depth -= 1
            if depth == 0:
                rest = re.match(r"[\s\w:&*<>,()\-]*?([{;=])", text[i + 1:])
                return bool(rest) and rest.group(1) == "{"
    return False


def line_of(text, pos):
    return text.count("\n", 0, pos) + 1


def findings_in(rel, text):
    """(line, rule, what) for every rule `rel` (a path inside the module folder) breaks."""
    found = []
    feature = rel.startswith(FEATURE)
    lines = text.split("\n")
    for number, line in enumerate(lines, 1):
        for rule, pattern, folders in LINE_RULES:
            if rel.startswith(folders):
                hit = pattern.search(line)
                if hit:
                    found.append((number, rule, hit.group(0).strip()))
        if feature:
            for call in SPACING_CALL.finditer(line):
                args = call.group(1).split(",")
                if any(NUMERIC_ARG.match(a) and float(a) != 0 for a in args):
                    found.append((number, "spacing", call.group(0)))
    if feature:
        for match in DEFINITION_START.finditer(text):
            name = match.group("name")
            if name in KIT_BUILDERS and is_definition(text, match.end() - 1):
                found.append((line_of(text, match.start()), "kit-copy", name))
    if not rel.startswith("core/error_text."):
        for match in QUALIFIED_ERROR_TEXT.finditer(text):
            if is_definition(text, match.end() - 1):
                found.append((line_of(text, match.start()), "error-text", "errorText"))
    return found


def read_pending(path):
    """{file: {rule: line number in the list}}; blank lines and # comments are skipped."""
    pending = {}
    if not path or not os.path.exists(path):
        return pending
    with open(path, encoding="utf-8") as listing:
        for number, line in enumerate(listing, 1):
            words = line.split("#", 1)[0].split()
            if words:
                rules = pending.setdefault(words[0], {})
                for rule in words[1:]:
                    rules[rule] = number
    return pending


def main():
    if len(sys.argv) != 3:
        sys.stderr.write("usage: check_screen_rules.py <module source folder> <pending list>\n")
        return 2
    app, pending_path = sys.argv[1], sys.argv[2]
    pending = read_pending(pending_path)
    shown_list = "tests/architecture/" + os.path.basename(pending_path)
    broken = {}  # file -> set of rules it breaks
    reports = []
    for folder, _, files in os.walk(app):
        for name in sorted(files):
            if not name.endswith(SOURCE_SUFFIXES):
                continue
            path = os.path.join(folder, name)
            rel = os.path.relpath(path, app).replace(os.sep, "/")
            with open(path, encoding="utf-8", errors="replace") as source:
                text = blank_comments(source.read())
            where = "app/" + rel
            for number, rule, what in findings_in(rel, text):
                broken.setdefault(where, set()).add(rule)
                if rule not in pending.get(where, {}):
                    reports.append((where, number, f"{rule}: {RULE_TEXT[rule]}: {what}"))
    bad = False
    for where, number, message in sorted(reports):
        print(f"{where}:{number}: {message}")
        bad = True
    for where, rules in sorted(pending.items()):
        for rule, number in sorted(rules.items(), key=lambda item: item[1]):
            if rule not in RULE_TEXT:
                print(f"{shown_list}:{number}: unknown rule: {where} {rule}")
                bad = True
            elif rule not in broken.get(where, set()):
                print(f"{shown_list}:{number}: stale pending entry: {where} {rule} "
                      "(the file keeps this rule now: delete it from the list)")
                bad = True
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
