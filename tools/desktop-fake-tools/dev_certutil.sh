# certutil -hashfile FILE SHA256, as Windows 10 and later print it (CR LF): the digest recorded for a
# file of the stand-in drive, else certutil's failure for a missing file.
if [[ $# -eq 3 && "${1,,}" == -hashfile && "${3^^}" == SHA256 ]]; then
    if recorded_digest "$2"; then
        printf 'SHA256 hash of %s:\r\n%s\r\nCertUtil: -hashfile command completed successfully.\r\n' "$2" "$digest"
        exit 0
    fi
    printf 'CertUtil: -hashfile command FAILED: 0x80070002 (WIN32: 2 ERROR_FILE_NOT_FOUND)\r\n' >&2
    printf 'CertUtil: The system cannot find the file specified.\r\n' >&2
    exit 2
fi
