# Sourced by the scripts that build and start the program. Started as root (sudo, su) in a
# checkout that another user owns, they hand what they built to that user, so that later runs
# without root can use and rebuild it ("Permission denied" on build/ otherwise). Not the test
# command's: its wine prefix must stay with whoever runs the suites.
hand_build_to_owner() {
  local owner
  owner=$(stat -c %u:%g .)
  if [ "$(id -u)" -eq 0 ] && [ "${owner%%:*}" != 0 ] && [ -d build ]; then
    chown -R "$owner" build
  fi
}
