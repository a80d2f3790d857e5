#!/usr/bin/python3
# A stand-in for NetworkManager's L2TP VPN plugin, for tests on machines without PPP.
# It owns the plugin's bus name, answers Connect by opening a TUN device and reporting an
# IPv4 configuration, and can fail on purpose:
#   - user "baduser" or a password other than "secret": login failure;
#   - net.corvane.test.StandIn.Drop(): the established tunnel goes away, as when the
#     server ends it.
# Tunnel: client 100.64.0.2, server 100.64.0.1 on device "cvtun0".
import fcntl
import os
import socket
import struct
import sys

import dbus
import dbus.mainloop.glib
import dbus.service
from gi.repository import GLib

BUS_NAME = "org.freedesktop.NetworkManager.l2tp"
PATH = "/org/freedesktop/NetworkManager/VPN/Plugin"
IFACE = "org.freedesktop.NetworkManager.VPN.Plugin"
TEST_IFACE = "net.corvane.test.StandIn"

STATE_STARTING, STATE_STARTED, STATE_STOPPING, STATE_STOPPED = 3, 4, 5, 6
FAILURE_LOGIN_FAILED = 0

TUNSETIFF = 0x400454CA
IFF_TUN, IFF_NO_PI = 0x0001, 0x1000
TUN_NAME = "cvtun0"
CLIENT, SERVER, GATEWAY = "100.64.0.2", "100.64.0.1", "198.51.100.1"


def ip4(text):
    return dbus.UInt32(struct.unpack("=I", socket.inet_aton(text))[0])


class StandIn(dbus.service.Object):
    def __init__(self, bus):
        super().__init__(bus, PATH)
        self.state = STATE_STOPPED
        self.tun = None
        self.watch = None

    # --- the tunnel -----------------------------------------------------------------
    def open_tun(self):
        fd = os.open("/dev/net/tun", os.O_RDWR | os.O_NONBLOCK)
        fcntl.ioctl(fd, TUNSETIFF, struct.pack("16sH", TUN_NAME.encode(), IFF_TUN | IFF_NO_PI))
        self.tun = fd
        # Read and discard what is sent into the tunnel, so the kernel counts it.
        self.watch = GLib.io_add_watch(fd, GLib.IO_IN, self.drain)

    def drain(self, fd, condition):
        try:
            while True:
                os.read(fd, 65536)
        except BlockingIOError:
            pass
        except OSError:
            return False
        return True

    def close_tun(self):
        if self.watch is not None:
            GLib.source_remove(self.watch)
            self.watch = None
        if self.tun is not None:
            os.close(self.tun)
            self.tun = None

    def set_state(self, state):
        self.state = state
        self.StateChanged(dbus.UInt32(state))

    # --- the plugin interface -------------------------------------------------------
    def start(self, connection):
        vpn = connection.get("vpn", {})
        data = vpn.get("data", {})
        secrets = vpn.get("secrets", {})
        self.set_state(STATE_STARTING)
        if data.get("user") == "baduser" or secrets.get("password") != "secret":
            GLib.timeout_add(100, self.fail_login)
            return
        GLib.timeout_add(100, self.come_up)

    def fail_login(self):
        self.Failure(dbus.UInt32(FAILURE_LOGIN_FAILED))
        self.set_state(STATE_STOPPED)
        return False

    def come_up(self):
        try:
            self.open_tun()
        except OSError as e:
            print("stand-in: cannot open the tunnel:", e, file=sys.stderr, flush=True)
            self.set_state(STATE_STOPPED)
            return False
        self.Config(dbus.Dictionary({
            "tundev": dbus.String(TUN_NAME),
            "gateway": ip4(GATEWAY),
            "has-ip4": dbus.Boolean(True),
            "has-ip6": dbus.Boolean(False),
            "mtu": dbus.UInt32(1400),
        }, signature="sv"))
        self.Ip4Config(dbus.Dictionary({
            "address": ip4(CLIENT),
            "ptp": ip4(SERVER),
            "prefix": dbus.UInt32(32),
        }, signature="sv"))
        self.set_state(STATE_STARTED)
        return False

    def stop(self):
        self.close_tun()
        if self.state != STATE_STOPPED:
            self.set_state(STATE_STOPPING)
            self.set_state(STATE_STOPPED)

    @dbus.service.method(IFACE, in_signature="a{sa{sv}}", out_signature="")
    def Connect(self, connection):
        self.start(connection)

    @dbus.service.method(IFACE, in_signature="a{sa{sv}}a{sv}", out_signature="")
    def ConnectInteractive(self, connection, details):
        self.start(connection)

    @dbus.service.method(IFACE, in_signature="a{sa{sv}}", out_signature="s")
    def NeedSecrets(self, connection):
        secrets = connection.get("vpn", {}).get("secrets", {})
        return "" if secrets.get("password") else "vpn"

    @dbus.service.method(IFACE, in_signature="", out_signature="")
    def Disconnect(self):
        # At once, not from an idle callback: NetworkManager may send the next Connect right
        # behind this call, and a late stop would end that new connection instead.
        self.stop()

    @dbus.service.method(IFACE, in_signature="a{sv}", out_signature="")
    def SetConfig(self, config):
        pass

    @dbus.service.method(IFACE, in_signature="a{sv}", out_signature="")
    def SetIp4Config(self, config):
        pass

    @dbus.service.method(IFACE, in_signature="a{sv}", out_signature="")
    def SetIp6Config(self, config):
        pass

    @dbus.service.method(IFACE, in_signature="s", out_signature="")
    def SetFailure(self, reason):
        pass

    @dbus.service.method(IFACE, in_signature="a{sa{sv}}", out_signature="")
    def NewSecrets(self, connection):
        pass

    @dbus.service.signal(IFACE, signature="u")
    def StateChanged(self, state):
        pass

    @dbus.service.signal(IFACE, signature="a{sv}")
    def Config(self, config):
        pass

    @dbus.service.signal(IFACE, signature="a{sv}")
    def Ip4Config(self, config):
        pass

    @dbus.service.signal(IFACE, signature="a{sv}")
    def Ip6Config(self, config):
        pass

    @dbus.service.signal(IFACE, signature="u")
    def Failure(self, reason):
        pass

    @dbus.service.signal(IFACE, signature="s")
    def LoginBanner(self, banner):
        pass

    @dbus.service.method(dbus.PROPERTIES_IFACE, in_signature="ss", out_signature="v")
    def Get(self, interface, name):
        if name == "State":
            return dbus.UInt32(self.state)
        raise dbus.exceptions.DBusException("org.freedesktop.DBus.Error.UnknownProperty")

    @dbus.service.method(dbus.PROPERTIES_IFACE, in_signature="s", out_signature="a{sv}")
    def GetAll(self, interface):
        return {"State": dbus.UInt32(self.state)}

    # --- test control ---------------------------------------------------------------
    @dbus.service.method(TEST_IFACE, in_signature="", out_signature="")
    def Drop(self):
        GLib.idle_add(lambda: self.stop() and False)


def main():
    dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
    bus = dbus.SystemBus()
    StandIn(bus)
    name = dbus.service.BusName(BUS_NAME, bus, do_not_queue=True)  # noqa: F841 (kept alive)
    GLib.MainLoop().run()


if __name__ == "__main__":
    main()
