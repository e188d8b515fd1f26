# Answers for files of the stand-in drive (Windows paths with a drive letter) ahead of the recorded
# ones: a file under Program Files is validly signed by its vendor folder, any other file is not
# signed, and its digest is the one recorded in drive.tsv. Paths are only ever printed as data.
drive_path='^[A-Za-z]:\\'

# The vendor folder of a path under Program Files (or Program Files (x86)) in $vendor; fails for a
# path elsewhere.
program_files_vendor() {
    local pattern='^[A-Za-z]:\\Program Files( \(x86\))?\\([^\\]+)\\' found=1
    vendor=""
    shopt -s nocasematch
    if [[ "$1" =~ $pattern ]]; then
        vendor=${BASH_REMATCH[2]}
        found=0
    fi
    shopt -u nocasematch
    return $found
}

# $1 as the inside of a JSON string.
json_text() {
    local text=${1//[[:cntrl:]]/}
    text=${text//\\/\\\\}
    printf '%s' "${text//\"/\\\"}"
}

dev_query="${@: -1}"

# The Code Signing tab: one file's signature as compact JSON.
if [[ -n "${KAV_SIGNING_PATH-}" && "$dev_query" == *Get-AuthenticodeSignature*ConvertTo-Json* ]]; then
    if program_files_vendor "$KAV_SIGNING_PATH"; then
        signer=$(json_text "$vendor")
        printf '{"Status":0,"StatusMessage":"Signature verified.","Subject":"CN=%s, O=%s, C=US"}\r\n' \
            "$signer" "$signer"
    else
        printf '{"Status":2,"StatusMessage":"The file %s is not digitally signed.","Subject":null}\r\n' \
            "$(json_text "$KAV_SIGNING_PATH")"
    fi
    exit 0
fi

# The scanner's signature and digest queries about a file of the stand-in drive.
dev_target="${KAV_SCAN_TARGET_PATH-}"
if [[ "$dev_target" =~ $drive_path ]]; then
    case "$dev_query" in
    *Get-FileHash*)
        if recorded_digest "$dev_target"; then
            printf '%s\r\n' "${digest^^}"
            exit 0
        fi
        ;;
    *SignerCertificate.Subject*)
        if program_files_vendor "$dev_target"; then
            printf 'CN=%s, O=%s, C=US\r\n' "$vendor" "$vendor"
        fi
        exit 0
        ;;
    *.Status*)
        if program_files_vendor "$dev_target"; then
            printf 'Valid\r\n'
        else
            printf 'NotSigned\r\n'
        fi
        exit 0
        ;;
    esac
fi

# The malicious-address block rule's elevated batch: the user accepts the prompt, and the rule is
# there after the batch that adds it and gone after the one that removes it.
if [[ -n "${KAV_FW_BATCH-}" && "$dev_query" == *Start-Process*cmd.exe*RunAs* ]]; then
    case "${KAV_FW_BATCH##*[/\\]}" in
    kavandor_fw_del_*) : > "$state/threat-block" ;;
    *) printf 'present' > "$state/threat-block" ;;
    esac
    exit 0
fi
