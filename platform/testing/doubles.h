#pragma once

// Every double at once, for a test that has not yet named the layer it
// needs: byte_doubles.h (kestryn_test_text), posix_doubles.h
// (kestryn_test_posix), console_doubles.h (kestryn_test_console). Linked
// through the umbrella kestryn_test_support.

#include "platform/testing/byte_doubles.h"
#include "platform/testing/console_doubles.h"
#include "platform/testing/posix_doubles.h"
