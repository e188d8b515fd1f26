'''A NetworkManager for the tests: python-dbusmock's networkmanager template with one Wi-Fi device,
the access points and active connections the test's JSON parameters name, for example

  {"accessPoints": [{"name": "ap1", "ssid": "Home", "bssid": "AA:BB:CC:DD:EE:01", "frequency": 5180,
                     "strength": 80, "flags": 1, "wpaFlags": 0, "rsnFlags": 256}],
   "active": "ap1",
   "activeConnections": [{"name": "vpn1", "id": "Office", "type": "vpn", "vpn": true}]}

or {"noWifi": true} for a NetworkManager without a Wi-Fi device.

Run with: python3 -m dbusmock --template tests/support/dbusmock_network.py -p '<json>'
'''
import dbus
import dbusmock
from dbusmock.templates import networkmanager as nm
# The template's methods (AddWiFiDevice, AddAccessPoint, ...) become the mock's, as with the template itself.
from dbusmock.templates.networkmanager import *  # noqa: F401,F403 pylint: disable=wildcard-import,unused-wildcard-import

BUS_NAME = nm.BUS_NAME
MAIN_OBJ = nm.MAIN_OBJ
SYSTEM_BUS = nm.SYSTEM_BUS
IS_OBJECT_MANAGER = nm.IS_OBJECT_MANAGER


def load(mock, parameters):
    nm.load(mock, parameters)
    if parameters.get('noWifi'):
        return
    device = nm.AddWiFiDevice(mock, 'wifi0', 'wlan0', nm.DeviceState.ACTIVATED)
    device_obj = dbusmock.get_object(device)
    active = dbus.ObjectPath('/')
    for ap in parameters.get('accessPoints', []):
        path = nm.AddAccessPoint(mock, device, ap['name'], ap['ssid'], ap['bssid'], 2,
                                 ap.get('frequency', 2412), 54000, ap.get('strength', 50), 0)
        ap_obj = dbusmock.get_object(path)
        for key, prop in (('flags', 'Flags'), ('wpaFlags', 'WpaFlags'), ('rsnFlags', 'RsnFlags')):
            ap_obj.Set(nm.ACCESS_POINT_IFACE, prop, dbus.UInt32(ap.get(key, 0)))
        if ap['name'] == parameters.get('active'):
            active = dbus.ObjectPath(path)
    # As NetworkManager's own Wi-Fi device has it: the joined access point, or "/".
    device_obj.AddProperty(nm.WIRELESS_DEVICE_IFACE, 'ActiveAccessPoint', active)

    paths = []
    for connection in parameters.get('activeConnections', []):
        path = '/org/freedesktop/NetworkManager/ActiveConnection/' + connection['name']
        mock.AddObject(path, nm.ACTIVE_CONNECTION_IFACE,
                       {'Id': connection['id'], 'Type': connection['type'],
                        'Vpn': dbus.Boolean(connection.get('vpn', False)),
                        'Devices': dbus.Array([], signature='o'), 'State': dbus.UInt32(2)}, [])
        paths.append(dbus.ObjectPath(path))
    manager = dbusmock.get_object(nm.MANAGER_OBJ)
    manager.Set(nm.MANAGER_IFACE, 'ActiveConnections', dbus.Array(paths, signature='o'))
