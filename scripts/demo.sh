#!/usr/bin/env bash
# Runs the tool on a demo server: installs what is needed (Debian 12), builds, makes a demo
# server folder, sets a demo login password in settings of the demo's own (the user's real
# settings stay untouched), says what to type into the connection dialog, and starts the tool.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${BUILD_ROOT:-$root/build}/demo
demo=${DEMO_ROOT:-$root/build/demo-data}
sa_password='demo-sa'
login_password='demo'

bash "$root/scripts/install-packages.sh" --demo

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_BENCHMARKS=OFF \
  -DCROSS_PLATFORM_TESTS=OFF >/dev/null
cmake --build "$build" --target template_copy make_demo_server -j "$(nproc)"

# A fresh demo server each run.
server="$demo/server"
rm -rf "$server"
mkdir -p "$demo"
"$build/tools/make_demo_server" "$server" "$sa_password" >/dev/null

# The demo's own settings: the tool keeps its settings under XDG_CONFIG_HOME.
export XDG_CONFIG_HOME="$demo/config"
mkdir -p "$XDG_CONFIG_HOME"
printf '%s\n' "$login_password" | "$build/app/template_copy" --set-login-password 2>/dev/null

cat <<TEXT

演示 / Demo
  连接设置 (connection dialog):
    服务器      $( printf 'file:%s' "$server" )
    数据库口令  $sa_password
    用户名      admin   (choose it from the list)
    口令        $login_password
  Then in the tree: 单据自定义模版 > 显示模版, type 自定义销售订单,
  or 单据显示模版 > 采购管理 > 采购请购单显示模版;
  source 001--演示账套一 2024, destination 002--演示账套二 2025.

TEXT

exec "$build/app/template_copy" "$@"
