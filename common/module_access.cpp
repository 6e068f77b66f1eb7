#include "common/module_access.h"

#include "common/text.h"

HMODULE LoadModuleIn(const char* directory, size_t limit, const char* file)
{
    char path[256];
    if (limit > sizeof path || !JoinName(path, limit, directory, file))
        return nullptr;
    return LoadLibraryA(path);
}

HMODULE LoadModuleFromEither(const char* file, const char* firstDirectory, size_t firstLimit,
                             const char* secondDirectory, size_t secondLimit)
{
    HMODULE module = LoadModuleIn(firstDirectory, firstLimit, file);
    if (IsLoadedModule(module))
        return module;
    return LoadModuleIn(secondDirectory, secondLimit, file);
}

namespace {

const char kEmptyText[] = "";

}  // namespace

#if defined(__i386__)

// CallWithOwnFrame(exportedFunction, slots): pushes the kExportArgumentSlots
// slots, calls, and then takes the stack pointer back from its own frame
// pointer, whatever the callee removed; ebx, esi and edi are saved and
// restored around the call as well. stdcall, two arguments.
extern "C" int WINAPI CallWithOwnFrame(FARPROC exportedFunction, const char* const* slots);
static_assert(kExportArgumentSlots == 8, "CallWithOwnFrame pushes eight slots");
asm(".text\n"
    ".globl _CallWithOwnFrame@8\n"
    "_CallWithOwnFrame@8:\n"
    "    pushl %ebp\n"
    "    movl %esp, %ebp\n"
    "    pushl %ebx\n"
    "    pushl %esi\n"
    "    pushl %edi\n"
    "    movl 12(%ebp), %edx\n"
    "    pushl 28(%edx)\n"
    "    pushl 24(%edx)\n"
    "    pushl 20(%edx)\n"
    "    pushl 16(%edx)\n"
    "    pushl 12(%edx)\n"
    "    pushl 8(%edx)\n"
    "    pushl 4(%edx)\n"
    "    pushl (%edx)\n"
    "    call *8(%ebp)\n"
    "    leal -12(%ebp), %esp\n"
    "    popl %edi\n"
    "    popl %esi\n"
    "    popl %ebx\n"
    "    popl %ebp\n"
    "    ret $8\n");

#else

// The x64 convention leaves the arguments to the caller: every slot is
// passed, and a callee that takes fewer ignores the rest.
typedef int(WINAPI* EightSlotProc)(const char*, const char*, const char*, const char*,
                                   const char*, const char*, const char*, const char*);

static int CallWithOwnFrame(FARPROC exportedFunction, const char* const* slots)
{
    return ProcAs<EightSlotProc>(exportedFunction)(slots[0], slots[1], slots[2], slots[3],
                                                   slots[4], slots[5], slots[6], slots[7]);
}

#endif

int CallExport(FARPROC exportedFunction, const char* const* arguments, unsigned count)
{
    const char* slots[kExportArgumentSlots];
    for (unsigned i = 0; i < kExportArgumentSlots; ++i)
        slots[i] = i < count ? arguments[i] : kEmptyText;
    return CallWithOwnFrame(exportedFunction, slots);
}
