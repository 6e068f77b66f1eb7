#include "handler_value.h"

#include "common/registry_access.h"
#include "common/system_text.h"

namespace {

const char kHandlerValueName[] = "CustomAttachmentHandler";
const char kKeptHandlerName[] = "Sorbix Backup - CustomAttachmentHandler";
const char kViewersHandlerModule[] = "sxmscah.dll";

// A handler is a module path with its arguments; one longer than this is
// not kept, and so not replaced.
const DWORD kHandlerCapacity = 1024;

// Follows the data of a value read: a text stored without its terminating
// zero must not be followed by one when it is stored again, or the system
// counts that zero in (see SetRegistryValue).
const char kAfterTheData = '\x7F';

struct StoredValue {
    ReadOutcome outcome;
    DWORD type;
    DWORD size;
    char bytes[kHandlerCapacity + 1];  // the data, then kAfterTheData
};

void ReadStoredValue(HKEY key, const char* name, StoredValue& value)
{
    value.type = REG_NONE;
    value.size = kHandlerCapacity;
    value.outcome = QueryRegistryValue(key, name, &value.type, value.bytes, &value.size);
    if (value.outcome == ReadOutcome::Whole && value.size > kHandlerCapacity)
        value.outcome = ReadOutcome::NotWhole;
    if (value.outcome != ReadOutcome::Whole)
        value.size = 0;
    value.bytes[value.size] = kAfterTheData;
}

// The viewer's handler names its module, in whatever letter case.
bool IsViewersHandler(const StoredValue& handler)
{
    if (handler.outcome != ReadOutcome::Whole)
        return false;
    char lowered[kHandlerCapacity + 1];
    for (DWORD i = 0; i < handler.size; ++i)
        lowered[i] = handler.bytes[i];
    lowered[handler.size] = '\0';
    LowerAscii(lowered);
    return FindSubtext(lowered, kViewersHandlerModule) != nullptr;
}

// Stores the value as it was read: type, byte count and bytes.
LONG Store(HKEY key, const char* name, const StoredValue& value)
{
    return SetRegistryValue(key, name, value.type, value.bytes, value.size);
}

}  // namespace

bool KeepOtherHandler(HKEY key)
{
    StoredValue handler;
    ReadStoredValue(key, kHandlerValueName, handler);
    if (IsViewersHandler(handler))
        return true;  // a second install: the first one's copy stays
    if (handler.outcome == ReadOutcome::NotWhole)
        return false;

    StoredValue kept;
    ReadStoredValue(key, kKeptHandlerName, kept);
    if (handler.outcome == ReadOutcome::Missing) {
        // Nothing to keep. A copy found under the backup name backs up
        // nothing (an older install's or one made by hand); left there,
        // deinstall would give it back as a handler the user never had.
        // A value longer than any copy install makes is not ours, stays,
        // and is never given back.
        return kept.outcome != ReadOutcome::Whole ||
               RegDeleteValueA(key, kKeptHandlerName) == ERROR_SUCCESS;
    }
    // The backup name held by a value that is not ours: the handler cannot
    // be kept without losing that value, so neither is touched.
    if (kept.outcome == ReadOutcome::NotWhole)
        return false;
    return Store(key, kKeptHandlerName, handler) == ERROR_SUCCESS;
}

LONG SetViewersHandler(HKEY key, const char* handlerValue)
{
    return SetRegistryString(key, kHandlerValueName, handlerValue);
}

bool GiveHandlerBack(HKEY key)
{
    StoredValue handler;
    StoredValue kept;
    ReadStoredValue(key, kHandlerValueName, handler);
    ReadStoredValue(key, kKeptHandlerName, kept);

    // Only a whole copy is ours to give back or drop; a longer value under
    // the backup name is not ours and stays as it is.
    bool changed = false;
    bool failed = false;
    if (IsViewersHandler(handler)) {
        LONG status = kept.outcome == ReadOutcome::Whole
                          ? Store(key, kHandlerValueName, kept)
                          : RegDeleteValueA(key, kHandlerValueName);
        changed = true;
        failed = status != ERROR_SUCCESS;
    }
    if (kept.outcome == ReadOutcome::Whole && !failed) {
        changed = true;
        failed = RegDeleteValueA(key, kKeptHandlerName) != ERROR_SUCCESS;
    }
    return changed && !failed;
}
