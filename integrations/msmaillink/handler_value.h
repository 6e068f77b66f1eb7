// The "CustomAttachmentHandler" value of a Microsoft Mail key, the current
// user's or one inside a mounted user hive: the viewer's handler is set over
// another product's only after that one was kept beside it, and deinstall
// gives the kept one back.
#pragma once

#include <windows.h>

// Keeps the handler found in key, type and bytes as stored, unless it is the
// viewer's own, in "Sorbix Backup - CustomAttachmentHandler". With no
// handler there, a copy found under that name backs up nothing and is
// dropped. False when the handler could not be kept whole (its copy must
// read back as it is), when the handler or the backup name could not be
// read, or when the backup name holds a value longer than any copy (not
// ours): the handler must not be replaced then.
bool KeepOtherHandler(HKEY key);

// Sets the viewer's handler; RegSetValueExA's status.
LONG SetViewersHandler(HKEY key, const char* handlerValue);

// Takes the viewer's handler out of key: the kept handler goes back in its
// place, else the value is deleted; a handler that is not the viewer's
// stays, and the kept copy is dropped either way. A value under the backup
// name longer than any copy is not ours: never given back, never dropped.
// When either value cannot be read nothing is changed, and the copy is
// dropped only once the handler it kept reads back in its place.
// True when something was changed and every change succeeded; false when
// there was nothing to do or a change failed.
bool GiveHandlerBack(HKEY key);
