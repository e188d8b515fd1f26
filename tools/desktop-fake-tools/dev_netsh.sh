# The firewall changes succeed as netsh reports them when run as an administrator ("Ok." and a blank
# line, CR LF), and the listings follow them: the profile states after "state on" or "state off"
# (the recorded mixed states before either), and the threat block rule after the elevated batch that
# adds or removes it (see dev_powershell.sh). The state lives in marker files of the fake's own
# folder; nothing else is read.
ok() {
    printf 'Ok.\r\n\r\n'
    exit 0
}
case "$*" in
'advfirewall show allprofiles')
    if [[ -s "$state/firewall-off" ]]; then
        cat -- "$dev/netsh_allprofiles_off.txt"
    elif [[ -s "$state/firewall-on" ]]; then
        cat -- "$dev/netsh_allprofiles_on.txt"
    else
        cat -- "$recorded/netsh_allprofiles.txt"
    fi
    exit 0
    ;;
'advfirewall set allprofiles state on')
    printf 'on' > "$state/firewall-on"
    : > "$state/firewall-off"
    ok
    ;;
'advfirewall set allprofiles state off')
    printf 'off' > "$state/firewall-off"
    : > "$state/firewall-on"
    ok
    ;;
'advfirewall set allprofiles firewallpolicy '* | 'advfirewall firewall add rule name='*) ok ;;
'advfirewall firewall delete rule name='*)
    printf '\r\nDeleted 1 rule(s).\r\nOk.\r\n\r\n'
    exit 0
    ;;
'advfirewall firewall show rule name=Kavandor Threat Block')
    if [[ -s "$state/threat-block" ]]; then
        cat -- "$recorded/netsh_show_rule.txt"
    else
        cat -- "$recorded/netsh_show_rule_none.txt"
    fi
    exit 0
    ;;
esac
