# The fake powershell: answers the scanner's signature and digest queries about the file named by
# KAV_SCAN_TARGET_PATH, as Windows PowerShell prints them (CR LF line ends).
query="${@: -1}"
target="$KAV_SCAN_TARGET_PATH"
case "$query" in
*Get-FileHash*)
    case "$target" in
    *\\svchost32.exe) printf 'A1B2C3D4E5F6A7B8C9D0E1F2A3B4C5D6E7F8A9B0C1D2E3F4A5B6C7D8E9F0A1B2\r\n' ;;
    *\\updsvc.exe) printf '9F86D081884C7D659A2FEAA0C55AD015A3BF4F1B2B0B822CD15D6C15B0F00A08\r\n' ;;
    *)
        printf "Get-FileHash : Cannot find path '%s' because it does not exist.\r\n" "$target" >&2
        exit 1
        ;;
    esac
    ;;
*SignerCertificate.Subject*)
    case "$target" in
    *Teams*) printf 'CN=Microsoft Corporation, O=Microsoft Corporation, L=Redmond, S=Washington, C=US\r\n' ;;
    *) printf 'CN="Spotify AB", O="Spotify AB", L=Stockholm, C=SE\r\n' ;;
    esac
    ;;
*.Status*)
    case "$target" in
    *.lnk | *.cmd | *.ini) printf 'NotSigned\r\n' ;;
    *.exe | *.EXE) printf 'Valid\r\n' ;;
    *.dotm) printf 'HashMismatch\r\n' ;;
    *) printf 'UnknownError\r\n' ;;
    esac
    ;;
*) exit 1 ;;
esac
