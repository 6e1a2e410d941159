# Sourced by the scripts that build and start the program. Started as root (sudo, su) in a
# checkout that another user owns, they hand what they built to that user, so that later runs
# without root can use and rebuild it ("Permission denied" on build/ otherwise). Each wine
# prefix (build/wineprefix*: the test command's, the demo's of each user) stays with whoever made
# it: wine refuses a prefix another user owns.
hand_build_to_owner() {
  local owner
  owner=$(stat -c %u:%g .)
  if [ "$(id -u)" -eq 0 ] && [ "${owner%%:*}" != 0 ] && [ -d build ]; then
    find build -path 'build/wineprefix*' -prune -o -exec chown "$owner" {} +
  fi
}
