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

// What a read of the handler or of its copy found. A value longer than any
// copy is told from one that could not be read at all: the system answers
// the size it would need for the former, so that size exceeds the buffer.
enum class Found {
    Missing,     // no such value
    Whole,       // the data, type and size as stored
    TooLong,     // longer than any copy: not one install made
    Unreadable,  // the read failed: what is there is not known
};

struct StoredValue {
    Found found;
    DWORD type;
    DWORD size;
    char bytes[kHandlerCapacity + 1];  // the data, then kAfterTheData
};

void ReadStoredValue(HKEY key, const char* name, StoredValue& value)
{
    value.type = REG_NONE;
    value.size = kHandlerCapacity;
    ReadOutcome outcome = QueryRegistryValue(key, name, &value.type, value.bytes, &value.size);
    if (outcome == ReadOutcome::Missing)
        value.found = Found::Missing;
    else if (value.size > kHandlerCapacity)
        value.found = Found::TooLong;
    else if (outcome == ReadOutcome::Whole)
        value.found = Found::Whole;
    else
        value.found = Found::Unreadable;
    if (value.found != Found::Whole)
        value.size = 0;
    value.bytes[value.size] = kAfterTheData;
}

// True when the value under name reads back as value: type, size and bytes.
bool ReadsBackAs(HKEY key, const char* name, const StoredValue& value)
{
    StoredValue stored;
    ReadStoredValue(key, name, stored);
    if (stored.found != Found::Whole || stored.type != value.type || stored.size != value.size)
        return false;
    for (DWORD i = 0; i < value.size; ++i) {
        if (stored.bytes[i] != value.bytes[i])
            return false;
    }
    return true;
}

// The viewer's handler names its module, in whatever letter case.
bool IsViewersHandler(const StoredValue& handler)
{
    if (handler.found != Found::Whole)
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
    // A handler that could not be read may be another product's: it is
    // neither kept nor replaced.
    if (handler.found == Found::TooLong || handler.found == Found::Unreadable)
        return false;

    StoredValue kept;
    ReadStoredValue(key, kKeptHandlerName, kept);
    // What the backup name holds decides what install may do there; when it
    // cannot be read, nothing is touched.
    if (kept.found == Found::Unreadable)
        return false;
    if (handler.found == Found::Missing) {
        // Nothing to keep. A copy found under the backup name backs up
        // nothing (an older install's or one made by hand); left there,
        // deinstall would give it back as a handler the user never had.
        // A value longer than any copy install makes is not ours, stays,
        // and is never given back.
        return kept.found != Found::Whole ||
               DeleteRegistryValueOf(key, kKeptHandlerName) == ERROR_SUCCESS;
    }
    // The backup name held by a value that is not ours: the handler cannot
    // be kept without losing that value, so neither is touched.
    if (kept.found == Found::TooLong)
        return false;
    // The handler is replaced only once its copy reads back as it is.
    return Store(key, kKeptHandlerName, handler) == ERROR_SUCCESS &&
           ReadsBackAs(key, kKeptHandlerName, handler);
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
    // Whether the handler is the viewer's, and whether the backup name holds
    // a copy, must both be known: a copy is dropped only where the handler
    // is known not to need it.
    if (handler.found == Found::Unreadable || kept.found == Found::Unreadable)
        return false;

    // Only a whole copy is ours to give back or drop; a longer value under
    // the backup name is not ours and stays as it is.
    bool changed = false;
    if (IsViewersHandler(handler)) {
        bool givenBack = kept.found == Found::Whole
                             ? Store(key, kHandlerValueName, kept) == ERROR_SUCCESS &&
                                   ReadsBackAs(key, kHandlerValueName, kept)
                             : DeleteRegistryValueOf(key, kHandlerValueName) == ERROR_SUCCESS;
        if (!givenBack)
            return false;  // the copy stays for the next removal
        changed = true;
    }
    if (kept.found == Found::Whole) {
        if (DeleteRegistryValueOf(key, kKeptHandlerName) != ERROR_SUCCESS)
            return false;
        changed = true;
    }
    return changed;
}
