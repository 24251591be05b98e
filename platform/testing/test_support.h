#pragma once

// The whole test support at once, for a test that has not yet named the
// layer it needs: system_support.h (kestryn_test_system), line_console.h
// and the doubles (kestryn_test_console), frame_glyphs.h
// (kestryn_test_text). Linked through the umbrella kestryn_test_support.

#include "platform/console/command_line.h"
#include "platform/console/in_out.h"
#include "platform/console/keyboard.h"
#include "platform/console/stream_console.h"
#include "platform/posix/files.h"
#include "platform/testing/doubles.h"
#include "platform/testing/frame_glyphs.h"
#include "platform/testing/line_console.h"
#include "platform/testing/system_support.h"
