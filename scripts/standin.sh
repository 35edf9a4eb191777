# Sourced by ./run: starts the local stand-in of the maker's services on a free loopback port and
# writes a settings file that points the app at it, for every service address that the user's own
# settings (~/.config/zorbel/Settings.plist) do not name. The stand-in stops when the calling script
# exits. ZORBEL_STANDIN_FAIL picks a failure mode of the cross-promotion requests (refuse, hang, 500,
# garbage, huge, wrong-types, null-members).
#
# standin_start BUILD_DIR: sets STANDIN_SETTINGS to the settings file, or leaves it empty when the
# user's settings name every address (the stand-in then does not start).

standin_user_settings() {
  echo "${XDG_CONFIG_HOME:-$HOME/.config}/zorbel/Settings.plist"
}

# Whether the user's settings name KEY.
standin_user_names() {
  local file
  file=$(standin_user_settings)
  [ -f "$file" ] && grep -q "<key>$1</key>" "$file"
}

standin_stop() {
  if [ -n "${STANDIN_PID:-}" ]; then
    kill "$STANDIN_PID" 2>/dev/null || true
    wait "$STANDIN_PID" 2>/dev/null || true
    STANDIN_PID=
  fi
  [ -n "${STANDIN_DIR:-}" ] && rm -rf "$STANDIN_DIR"
  STANDIN_DIR=
}

standin_start() {
  local build=$1 key base needed=0
  STANDIN_SETTINGS=
  for key in CrossPromotionAPI ParentsPageHost UsageAnalyticsCollector AttributionCollector \
      CloudAnalyticsCollector RemoteConfigEndpoint; do
    standin_user_names "$key" || needed=1
  done
  if [ "$needed" = 0 ]; then
    echo "run: your settings name every service address; the stand-in is not started" >&2
    return 0
  fi

  STANDIN_DIR=$(mktemp -d "${TMPDIR:-/tmp}/zorbel-standin.XXXXXX")
  trap standin_stop EXIT
  local fail=()
  [ -n "${ZORBEL_STANDIN_FAIL:-}" ] && fail=(--fail "$ZORBEL_STANDIN_FAIL")
  "$build/tools/standin/zorbel-standin" --port 0 "${fail[@]}" >"$STANDIN_DIR/out" &
  STANDIN_PID=$!
  local tries=0
  until base=$(sed -n 's/^listening on //p' "$STANDIN_DIR/out") && [ -n "$base" ]; do
    if ! kill -0 "$STANDIN_PID" 2>/dev/null || [ $((tries += 1)) -gt 100 ]; then
      echo "run: the local stand-in did not start; the app runs without it" >&2
      standin_stop
      return 0
    fi
    sleep 0.05
  done

  local host=${base#http://}
  host=${host%/}
  {
    echo '<?xml version="1.0" encoding="UTF-8"?>'
    echo '<plist version="1.0"><dict>'
    standin_user_names CrossPromotionAPI || echo "<key>CrossPromotionAPI</key><string>${base}api/</string>"
    if ! standin_user_names ParentsPageHost; then
      echo "<key>ParentsPageHost</key><string>$host</string>"
    fi
    standin_user_names UsageAnalyticsCollector || echo "<key>UsageAnalyticsCollector</key><string>${base}collect/usage</string>"
    standin_user_names AttributionCollector || echo "<key>AttributionCollector</key><string>${base}collect/attribution</string>"
    standin_user_names CloudAnalyticsCollector || echo "<key>CloudAnalyticsCollector</key><string>${base}collect/cloud</string>"
    standin_user_names RemoteConfigEndpoint || echo "<key>RemoteConfigEndpoint</key><string>${base}remote-config</string>"
    echo '</dict></plist>'
  } >"$STANDIN_DIR/Settings.plist"
  STANDIN_SETTINGS=$STANDIN_DIR/Settings.plist
  echo "run: the local stand-in of the maker's services answers at $base" >&2
}
