/*
 * Joins an ended key source and a writer into one InOut.
 */
#include "platform/console/headless_console.h"
#include "platform/text/byte_streams.h"

namespace kestryn {

// io_ is declared last because it refers to keyboard_ and nowhere_.
HeadlessConsole::HeadlessConsole(const FileSystem& files, CharWriter* writer)
    : keyboard_(no_keys_, {.terminal = false}), io_(keyboard_, writer ? *writer : nowhere_, files) {}

}  // namespace kestryn
