#!/usr/bin/env bash
# tests/support/refused_namespace_test.sh -- a Wayland bed that cannot make its mount namespace says why
#
# Usage: refused_namespace_test.sh BED_TEST_BINARY. In a chroot whose root is no mount point (a folder
# of this machine's folders bound into it), unshare refuses to make the mounts private; the bed
# test's failure must carry unshare's own words. Needs root, for the mounts and the chroot (exit 77
# otherwise: skipped).
set -euo pipefail
bedTest="$(realpath "$1")"
[[ $(id -u) -eq 0 ]] || { echo "needs root, for the mounts and the chroot"; exit 77; }

root="$(mktemp -d)"
trap 'rm -rf "$root"' EXIT
# The mounts are made in a namespace of this script's own and go with it.
output="$(unshare --mount --propagation private bash -c '
    set -e
    root=$1 bedTest=$2
    for link in bin lib lib32 lib64 sbin; do [[ -e /$link ]] && ln -s "$(readlink /$link || echo /$link)" "$root/$link"; done
    for folder in /usr /etc /dev /proc /sys /run /tmp "$(dirname "$bedTest")"; do
        [[ -d $folder ]] || continue
        mkdir -p "$root/$folder"
        mount --rbind "$folder" "$root/$folder"
    done
    exec chroot "$root" "$bedTest" --gtest_filter="*TwoBeds*"
' refused-namespace "$root" "$bedTest" 2>&1)" && status=0 || status=$?
[[ $status -ne 0 ]] || { echo "FAILED: the bed started in a chroot whose root is no mount point"; exit 1; }
if [[ "$output" != *"unshare: cannot change root filesystem propagation"* ]]; then
    echo "FAILED: the bed's failure does not say that unshare refused; it said:"
    echo "$output"
    exit 1
fi
echo "ok: the bed names unshare's refusal"
