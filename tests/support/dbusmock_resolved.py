'''A systemd-resolved for the tests: the Manager's DNS property (link index, family, address bytes)
from the JSON parameter "dns", a list of [link index, address] (link 0: the global servers).

Run with: python3 -m dbusmock --template tests/support/dbusmock_resolved.py -p '{"dns": [[0, "192.0.2.53"]]}'
'''
import ipaddress
import socket

import dbus

BUS_NAME = 'org.freedesktop.resolve1'
MAIN_OBJ = '/org/freedesktop/resolve1'
MAIN_IFACE = 'org.freedesktop.resolve1.Manager'
SYSTEM_BUS = True


def load(mock, parameters):
    servers = []
    for link, text in parameters.get('dns', []):
        address = ipaddress.ip_address(text)
        family = socket.AF_INET if address.version == 4 else socket.AF_INET6
        servers.append(dbus.Struct((dbus.Int32(link), dbus.Int32(family), dbus.ByteArray(address.packed)),
                                   signature='iiay'))
    mock.AddProperties(MAIN_IFACE, {'DNS': dbus.Array(servers, signature='(iiay)')})
