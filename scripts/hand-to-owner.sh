# Sourced by the scripts that build and start the program. Started as root (sudo, su) in a
# checkout that another user owns, they hand what they built to that user, so that later runs
# without root can use and rebuild it ("Permission denied" on build/ otherwise). The test
# command's wine prefix stays with whoever ran the suites: wine refuses a prefix another user
# owns.
hand_build_to_owner() {
  local owner
  owner=$(stat -c %u:%g .)
  if [ "$(id -u)" -eq 0 ] && [ "${owner%%:*}" != 0 ] && [ -d build ]; then
    find build -path build/wineprefix -prune -o -exec chown "$owner" {} +
  fi
}
