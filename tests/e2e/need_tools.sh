# Sourced at the top of an end-to-end script:
#   . "$(dirname "$0")/need_tools.sh" tmux python3
# A tool that is missing makes the test skipped (exit 77, the SKIP_RETURN_CODE
# every test in tests/ carries), not failed. ./test installs them all.
for kestryn_tool in "$@"; do
  if ! command -v "$kestryn_tool" > /dev/null 2>&1; then
    echo "skipped: $kestryn_tool is not installed"
    exit 77
  fi
done
unset kestryn_tool
