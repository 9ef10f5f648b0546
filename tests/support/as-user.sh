#!/bin/sh
# Runs a program as an ordinary user: as nobody when root starts it (the
# tests run as root in CI), else as the user who starts it.
if [ "$(id -u)" = 0 ]; then
  exec runuser -u nobody -- "$@"
fi
exec "$@"
