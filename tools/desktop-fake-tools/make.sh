#!/bin/bash
# Writes fake Windows tools (reg, schtasks, sc, wmic, netstat, tasklist, netsh, certutil, powershell)
# into DIR that print the recorded outputs of tests/data/desktop/tools and of this folder, for a
# development run of the desktop scanner on a machine without them, and a stand-in drive in
# DIR/drive holding the programs listed in drive.tsv as empty files:
#     tools/desktop-fake-tools/make.sh /tmp/fake-win-tools
#     cd /tmp/fake-win-tools/drive && PATH=/tmp/fake-win-tools:$PATH /path/to/build/bin/kavandor
# Off Windows the program opens "C:\…" as the relative path "C:/…", so the drive is found from the
# working folder. A tool called with arguments that have no recording prints nothing and exits with
# 1, as reg does for a missing key. Firewall changes succeed, and the listings follow them through
# marker files in DIR/state. The fakes only print recorded text: arguments and paths are compared
# and printed as data, never run or read.
set -euo pipefail

if [[ $# -ne 1 ]]; then
    echo "usage: $0 DIR" >&2
    exit 2
fi
mkdir -p "$1"
out=$(cd "$1" && pwd)
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
recordings=$(cd "$here/../../tests/data/desktop/tools" && pwd)
mkdir -p "$out/state"
chmod 700 "$out/state"

# A single-quoted bash word for $1.
quote() {
    printf "'%s'" "${1//\'/\'\\\'\'}"
}

# Each manifest line: tool, arguments, standard output file, then optionally the exit code and the
# standard error file ("-" for an empty stream).
declare -A bodies=()
while IFS=$'\t' read -r tool arguments stdout_file code stderr_file; do
    [[ -z "$tool" || "$tool" == \#* ]] && continue
    code=${code:-0}
    if [[ ! "$code" =~ ^[0-9]+$ ]]; then
        echo "manifest: bad exit code for $tool $arguments" >&2
        exit 1
    fi
    answer="if [[ \"\$*\" == $(quote "$arguments") ]]; then"
    if [[ "$stdout_file" != - ]]; then
        answer+=" cat -- $(quote "$recordings/$stdout_file");"
    fi
    if [[ -n "$stderr_file" && "$stderr_file" != - ]]; then
        answer+=" cat -- $(quote "$recordings/$stderr_file") >&2;"
    fi
    bodies[$tool]+="$answer exit $code; fi"$'\n'
done < "$recordings/manifest.tsv"

# The changes a quarantine and a restore make succeed, so the round trip can be tried: "reg export"
# writes a backup file where it is told to, as the real tool does.
bodies[reg]+='case "$1" in export) printf "Windows Registry Editor Version 5.00\r\n" > "$3"; exit 0 ;; delete | import) exit 0 ;; esac'$'\n'
bodies[schtasks]+='if [[ "$1" == /Change ]]; then echo "SUCCESS: The parameters of scheduled task \"$3\" have been changed."; exit 0; fi'$'\n'
bodies[sc]+='if [[ "$1" == config ]]; then echo "[SC] ChangeServiceConfig SUCCESS"; exit 0; fi'$'\n'
bodies[certutil]+='' # answers only from dev_certutil.sh

# The stand-in drive, and recorded_digest, which sets $digest to the digest drive.tsv gives a path.
digest_cases=""
while IFS=$'\t' read -r path digest; do
    [[ -z "$path" || "$path" == \#* ]] && continue
    if [[ ! "$path" =~ ^[A-Za-z]:\\ || ! "$digest" =~ ^[0-9a-f]{64}$ ]]; then
        echo "drive.tsv: bad line for $path" >&2
        exit 1
    fi
    local_path="$out/drive/${path//\\//}"
    mkdir -p "$(dirname "$local_path")"
    (umask 077 && : > "$local_path")
    digest_cases+="    $(quote "$path")) digest=$digest ;;"$'\n'
done < "$here/drive.tsv"
common="umask 077
state=$(quote "$out/state")
dev=$(quote "$here")
recorded=$(quote "$recordings")
recorded_digest() {
    case \"\$1\" in
$digest_cases    *) return 1 ;;
    esac
}
"

# Answers of this folder's dev_<tool>.sh come before the recorded ones.
dev_answers() {
    if [[ -f "$here/dev_$1.sh" ]]; then
        cat "$here/dev_$1.sh"
    fi
}

for tool in "${!bodies[@]}"; do
    {
        printf '#!/bin/bash\nIFS=" "\n%s' "$common"
        dev_answers "$tool"
        printf '%s' "${bodies[$tool]}"
        printf 'exit 1\n'
    } > "$out/$tool"
    chmod 700 "$out/$tool"
done
{
    printf '#!/bin/bash\n%s' "$common"
    dev_answers powershell
    cat "$recordings/powershell.sh"
} > "$out/powershell"
chmod 700 "$out/powershell"
echo "Fake tools written to $out: ${!bodies[*]} powershell; stand-in drive in $out/drive"
