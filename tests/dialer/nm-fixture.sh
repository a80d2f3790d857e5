#!/bin/bash
# Brings a private NetworkManager up for tests, and down again.
#   nm-fixture.sh start DIR [standin|real]   prints nothing; DIR/env holds the bus address
#   nm-fixture.sh stop DIR
# Everything runs in two network namespaces of its own ("nm" with NetworkManager, "peer"
# across a veth pair) on a private system bus whose socket lies in DIR. With "standin" a
# stand-in L2TP plugin (standin-l2tp-plugin.py) owns the plugin's bus name, so tunnels come
# up without PPP; with "real" NetworkManager starts the installed L2TP plugin, and VPN
# activations time out after 3 s. Teardown ends only the processes this script started and
# whatever still runs inside its namespaces.
set -u
cmd=${1:?start or stop}
dir=${2:?folder}
mode=${3:-standin}
here=$(cd "$(dirname "$0")" && pwd)

log() { echo "nm-fixture: $*" >&2; }

wait_for() {  # seconds, command...
    local limit=$(( $1 * 10 )); shift
    for ((i = 0; i < limit; i++)); do
        "$@" >/dev/null 2>&1 && return 0
        sleep 0.1
    done
    return 1
}

alive() {  # pid: running (a zombie left to an init that does not reap counts as ended)
    [ -r "/proc/$1/stat" ] && ! grep -q '^[0-9]* (.*) Z' "/proc/$1/stat" 2>/dev/null
}

end_pid() {  # pid namespace: TERM, then KILL after 10 s; only a process of our namespace
    local pid=$1 ns=$2
    alive "$pid" || return 0
    [ "$(ip netns identify "$pid" 2>/dev/null)" = "$ns" ] || return 0
    kill -TERM "$pid" 2>/dev/null
    for ((i = 0; i < 100; i++)); do
        alive "$pid" || return 0
        sleep 0.1
    done
    kill -KILL "$pid" 2>/dev/null
}

stop() {
    local nsnm="" ns
    [ -s "$dir/ns-nm" ] && nsnm=$(cat "$dir/ns-nm")
    for f in nm standin bus; do
        [ -s "$dir/$f.pid" ] && [ -n "$nsnm" ] && end_pid "$(cat "$dir/$f.pid")" "$nsnm"
        rm -f "$dir/$f.pid"
    done
    for f in ns-nm ns-peer; do
        [ -s "$dir/$f" ] || continue
        ns=$(cat "$dir/$f")
        if ip netns list | grep -qw "$ns"; then
            for pid in $(ip netns pids "$ns" 2>/dev/null); do end_pid "$pid" "$ns"; done
            ip netns del "$ns" 2>/dev/null
        fi
        rm -f "$dir/$f"
    done
}

start() {
    mkdir -p "$dir"/{keyfiles,conf.d,sysconf,vpn}
    local id; id=$(basename "$dir" | tr -cd 'a-zA-Z0-9' | tail -c 9)
    local nsnm="cvnm$id" nspeer="cvpr$id"
    echo "$nsnm" > "$dir/ns-nm"
    echo "$nspeer" > "$dir/ns-peer"
    ip netns add "$nsnm" && ip netns add "$nspeer" || { log "cannot create namespaces"; return 1; }
    ip -n "$nsnm" link set lo up
    ip -n "$nspeer" link set lo up
    ip -n "$nsnm" link add v0 type veth peer name v1 netns "$nspeer" || return 1
    ip -n "$nspeer" addr add 198.51.100.1/24 dev v1
    ip -n "$nspeer" link set v1 up

    local socket="$dir/system_bus_socket"
    cat > "$dir/bus.conf" <<CONF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>system</type>
  <listen>unix:path=$socket</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow user="*"/>
    <allow own="*"/>
    <allow send_type="method_call"/>
    <allow send_destination="*" eavesdrop="true"/>
    <allow receive_sender="*"/>
    <allow eavesdrop="true"/>
  </policy>
</busconfig>
CONF
    ip netns exec "$nsnm" dbus-daemon --config-file="$dir/bus.conf" --nofork \
        > "$dir/bus.log" 2>&1 &
    echo $! > "$dir/bus.pid"
    wait_for 20 test -S "$socket" || { log "bus did not start"; return 1; }
    export DBUS_SYSTEM_BUS_ADDRESS="unix:path=$socket"
    echo "DBUS_SYSTEM_BUS_ADDRESS=$DBUS_SYSTEM_BUS_ADDRESS" > "$dir/env"

    local vpnbind=""
    if [ "$mode" = standin ]; then
        printf '[VPN Connection]\nname=l2tp\nservice=org.freedesktop.NetworkManager.l2tp\nprogram=%s\n' \
            "$here/standin-l2tp-plugin.py" > "$dir/vpn/nm-l2tp-service.name"
        ip netns exec "$nsnm" /usr/bin/python3 "$here/standin-l2tp-plugin.py" > "$dir/standin.log" 2>&1 &
        echo $! > "$dir/standin.pid"
        wait_for 20 sh -c "dbus-send --system --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
            org.freedesktop.DBus.NameHasOwner string:org.freedesktop.NetworkManager.l2tp | grep -q true" \
            || { log "stand-in plugin did not start"; return 1; }
        vpnbind="mount --bind '$dir/vpn' /usr/lib/NetworkManager/VPN &&"
    fi

    {
        printf '[main]\nplugins=keyfile\nauth-polkit=false\nno-auto-default=*\ndns=none\n'
        printf 'rc-manager=unmanaged\nhostname-mode=none\n'
        printf '[keyfile]\npath=%s\nunmanaged-devices=except:interface-name:v0\n' "$dir/keyfiles"
        printf '[connectivity]\nenabled=false\n'
        printf '[logging]\nlevel=INFO\n'
        [ "$mode" = real ] && printf '[connection]\nvpn.timeout=3\n'
    } > "$dir/nm.conf"

    ip netns exec "$nsnm" sh -c "mount -t tmpfs tmpfs /run && mkdir -p /run/NetworkManager &&
        mount -t tmpfs tmpfs /var/lib/NetworkManager && mount -o remount,bind,ro /sys && $vpnbind
        exec NetworkManager --debug --config='$dir/nm.conf' --config-dir='$dir/conf.d' \
            --system-config-dir='$dir/sysconf' --state-file='$dir/nm.state' \
            --intern-config='$dir/intern.conf' --pid-file='$dir/nm-own.pid'" > "$dir/nm.log" 2>&1 &
    echo $! > "$dir/nm.pid"
    wait_for 30 sh -c "nmcli -t -f RUNNING general | grep -q running" \
        || { log "NetworkManager did not start"; tail -20 "$dir/nm.log" >&2; return 1; }

    wait_for 30 sh -c "nmcli -t -f DEVICE device | grep -qx v0" || { log "v0 not seen"; return 1; }
    nmcli connection add type ethernet ifname v0 con-name base autoconnect no \
        ipv4.method manual ipv4.addresses 198.51.100.2/24 ipv4.gateway 198.51.100.1 \
        ipv6.method disabled > /dev/null || { log "base profile refused"; return 1; }
    nmcli --wait 30 connection up base > /dev/null || { log "base connection did not come up"; tail -20 "$dir/nm.log" >&2; return 1; }
}

case "$cmd" in
    start) start || { stop; exit 1; } ;;
    stop) stop ;;
    *) log "unknown command $cmd"; exit 2 ;;
esac
