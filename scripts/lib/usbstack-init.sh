#!/bin/busybox sh
# /init of the test guest: modules, the shared folder, gadgetfs, then the cases; powers off.
/bin/busybox --install -s /bin
export PATH=/bin HOME=/tmp
mount -t proc proc /proc
mount -t sysfs sysfs /sys
mount -t devtmpfs devtmpfs /dev
mount -t tmpfs tmpfs /tmp
while read -r module args; do
    # shellcheck disable=SC2086 # the module's arguments are words
    insmod "/modules/$module.ko" $args || echo "usbstack: insmod $module failed"
done </modules/order
mkdir -p /share /dev/gadget
mount -t 9p -o trans=virtio,version=9p2000.L,msize=262144 share /share ||
    echo "usbstack: no shared folder"
mkdir -p /opt/node
mount -t 9p -o trans=virtio,version=9p2000.L,msize=262144,cache=loose,ro node /opt/node ||
    echo "usbstack: no Node folder"
mount -t gadgetfs gadgetfs /dev/gadget || echo "usbstack: no gadgetfs"
echo "usbstack: guest up after $(cut -d' ' -f1 /proc/uptime) s"
sh /usbstack/cases.sh >/share/guest.log 2>&1
echo "usbstack: cases done after $(cut -d' ' -f1 /proc/uptime) s"
sync
poweroff -f
