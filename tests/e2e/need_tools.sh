# Sourced at the top of an end-to-end script:
#   . "$(dirname "$0")/need_tools.sh" tmux python3
# A tool that is missing makes the test skipped (exit 77, the SKIP_RETURN_CODE
# every test in tests/ carries), not failed. ./test installs them all.
for kestryn_tool in "$@"; do
  # The package that has it, from the list of test tools.
  kestryn_package=$(sed -n "s/^$kestryn_tool \\(.*\\)/\\1/p" "$(dirname "$0")/../../.ci/optional_tools" 2> /dev/null)
  if ! command -v "$kestryn_tool" > /dev/null 2>&1; then
    echo "skipped: $kestryn_tool is not installed${kestryn_package:+ (package $kestryn_package)}"
    exit 77
  fi
done
unset kestryn_tool kestryn_package
