#!/bin/bash
# Writes fake Windows tools (reg, schtasks, wmic, netstat, tasklist, powershell) into DIR that print the recorded
# outputs of tests/data/desktop/tools, for a development run of the desktop scanner on a machine
# without them:
#     tools/desktop-fake-tools/make.sh /tmp/fake-win-tools
#     PATH=/tmp/fake-win-tools:$PATH build/bin/kavandor
# A tool called with arguments that have no recording prints nothing and exits with 1, as reg does
# for a missing key.
set -euo pipefail

if [[ $# -ne 1 ]]; then
    echo "usage: $0 DIR" >&2
    exit 2
fi
out=$1
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
recordings=$(cd "$here/../../tests/data/desktop/tools" && pwd)
mkdir -p "$out"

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

for tool in "${!bodies[@]}"; do
    {
        printf '#!/bin/bash\nIFS=" "\n'
        printf '%s' "${bodies[$tool]}"
        printf 'exit 1\n'
    } > "$out/$tool"
    chmod 700 "$out/$tool"
done
{
    printf '#!/bin/bash\n'
    cat "$recordings/powershell.sh"
} > "$out/powershell"
chmod 700 "$out/powershell"
echo "Fake tools written to $out: ${!bodies[*]} powershell"
