#!/usr/bin/python3
"""A stand-in for a desktop's notification area of the StatusNotifierItem kind, on the session bus.

  statusnotifier.py watcher
      Owns org.kde.StatusNotifierWatcher, says a host is registered (so that Qt hands its
      tray icon to D-Bus) and prints "registered <service> <object path>" for every item that
      registers, then runs until it is ended.
  statusnotifier.py click <service> <label>
      Clicks the entry of the item's menu whose label, without its access key mark, is
      <label>, as a panel does when the user chooses it.
  statusnotifier.py labels <service>
      Prints the labels of the item's menu, one a line.

Debian's python3-dbus and python3-gi: the interpreter is the system's on purpose.
"""
import sys

import dbus
import dbus.service
from dbus.mainloop.glib import DBusGMainLoop

WATCHER = "org.kde.StatusNotifierWatcher"
ITEM = "org.kde.StatusNotifierItem"
MENU = "com.canonical.dbusmenu"
PROPERTIES = "org.freedesktop.DBus.Properties"


class Watcher(dbus.service.Object):
    def __init__(self, bus):
        self.items = []
        self.bus_name = dbus.service.BusName(WATCHER, bus, do_not_queue=True)
        super().__init__(self.bus_name, "/StatusNotifierWatcher")

    @dbus.service.method(WATCHER, in_signature="s", out_signature="", sender_keyword="sender")
    def RegisterStatusNotifierItem(self, service, sender=None):
        # An item names either its bus name (its object then at /StatusNotifierItem) or a path.
        if service.startswith("/"):
            name, path = sender, service
        else:
            name, path = service, "/StatusNotifierItem"
        self.items.append(name + path)
        print("registered", name, path, flush=True)
        self.StatusNotifierItemRegistered(name + path)

    @dbus.service.method(WATCHER, in_signature="s", out_signature="")
    def RegisterStatusNotifierHost(self, service):
        pass

    @dbus.service.signal(WATCHER, signature="s")
    def StatusNotifierItemRegistered(self, service):
        pass

    # Qt reads the properties through an interface built from the object's description, so
    # the description must declare them; dbus-python declares methods and signals only.
    @dbus.service.method(dbus.INTROSPECTABLE_IFACE, in_signature="", out_signature="s",
                         path_keyword="object_path", connection_keyword="connection")
    def Introspect(self, object_path, connection):
        description = super().Introspect(object_path, connection)
        declared = (
            '<property name="IsStatusNotifierHostRegistered" type="b" access="read"/>'
            '<property name="ProtocolVersion" type="i" access="read"/>'
            '<property name="RegisteredStatusNotifierItems" type="as" access="read"/>'
        )
        marker = '<interface name="%s">' % WATCHER
        return description.replace(marker, marker + declared)

    @dbus.service.method(PROPERTIES, in_signature="ss", out_signature="v")
    def Get(self, interface, name):
        return self.GetAll(interface)[name]

    @dbus.service.method(PROPERTIES, in_signature="s", out_signature="a{sv}")
    def GetAll(self, interface):
        if interface != WATCHER:
            return {}
        return {
            "IsStatusNotifierHostRegistered": dbus.Boolean(True),
            "ProtocolVersion": dbus.Int32(0),
            "RegisteredStatusNotifierItems": dbus.Array(self.items, signature="s"),
        }


def menu_entries(bus, service):
    item = bus.get_object(service, "/StatusNotifierItem")
    menu_path = item.Get(ITEM, "Menu", dbus_interface=PROPERTIES)
    menu = bus.get_object(service, menu_path)
    _, layout = menu.GetLayout(0, -1, dbus.Array([], signature="s"), dbus_interface=MENU)
    entries = []

    def walk(node):
        ident, properties, children = node
        label = str(properties.get("label", ""))
        if label:
            entries.append((int(ident), label.replace("_", "").replace("&", "")))
        for child in children:
            walk(child)

    walk(layout)
    return menu, entries


def main():
    DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    command = sys.argv[1] if len(sys.argv) > 1 else ""
    if command == "watcher":
        from gi.repository import GLib

        Watcher(bus)
        print("watching", flush=True)
        GLib.MainLoop().run()
    elif command == "labels" and len(sys.argv) == 3:
        for _, label in menu_entries(bus, sys.argv[2])[1]:
            print(label)
    elif command == "click" and len(sys.argv) == 4:
        menu, entries = menu_entries(bus, sys.argv[2])
        matching = [ident for ident, label in entries if label == sys.argv[3]]
        if not matching:
            sys.exit("no menu entry " + sys.argv[3])
        menu.Event(matching[0], "clicked", dbus.Int32(0, variant_level=1), dbus.UInt32(0), dbus_interface=MENU)
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main()
