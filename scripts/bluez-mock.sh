#!/usr/bin/env bash
# Starts a private D-Bus bus (never the system bus) with the mock BlueZ on
# it and prints the bus address, so the desktop app can be tried with
# --radio bluez without Bluetooth hardware:
#
#   scripts/bluez-mock.sh                      # prints ADDRESS, runs until Ctrl-C
#   make run ARGS="--radio bluez --bus-address ADDRESS"
#
# Options after the script name go to the mock (see vantrel-bluez-mock --help).
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
mock=""
for preset in desktop dev release; do
  if [ -x "$here/build/$preset/bin/vantrel-bluez-mock" ]; then
    mock="$here/build/$preset/bin/vantrel-bluez-mock"
    break
  fi
done
if [ -z "$mock" ]; then
  echo "Building the mock BlueZ (preset desktop) ..." >&2
  (cd "$here" && cmake --preset desktop >&2 && cmake --build --preset desktop --target vantrel-bluez-mock >&2)
  mock="$here/build/desktop/bin/vantrel-bluez-mock"
fi
dir="$(mktemp -d /tmp/vantrel-bus.XXXXXX)"
cat > "$dir/bus.conf" <<CONF
<busconfig>
  <type>session</type>
  <listen>unix:path=$dir/socket</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
CONF
dbus-daemon --config-file="$dir/bus.conf" --nofork --nopidfile &
bus=$!
cleanup() { kill "$bus" 2>/dev/null || true; rm -rf "$dir"; }
trap cleanup EXIT INT TERM
address="unix:path=$dir/socket"
for _ in $(seq 50); do [ -S "$dir/socket" ] && break; sleep 0.1; done
echo "Mock BlueZ on the private bus $address"
echo "Try: make run ARGS=\"--radio bluez --bus-address $address\""
"$mock" --bus-address "$address" "$@"
