#include "support/watched_call.h"

#include <stdint.h>

#if defined(__i386__)

namespace {

// What the probe below reads back after the call.
struct FrameAfterCall {
    int32_t result;
    int32_t stackDrift;
    uint32_t ebx;
    uint32_t esi;
    uint32_t edi;
};

}  // namespace

// The marks the probe below puts in the callee-saved registers.
const uint32_t kMarkEbx = 0x51A7E0B1;
const uint32_t kMarkEsi = 0x51A7E051;
const uint32_t kMarkEdi = 0x51A7E0D1;

// CallAndReadFrame(exported, arguments, count, after): pushes count
// arguments (the last first), marks ebx, esi and edi, calls, and stores the
// result, where the stack pointer came back relative to its place before the
// pushes, and the three registers. The probe's own frame pointer then puts
// its stack back, so a wrong callee cannot upset the test itself; ebp must
// survive the call for that (a callee that breaks it crashes the test here).
extern "C" void CallAndReadFrame(FARPROC exported, const void* const* arguments, unsigned count,
                                 FrameAfterCall* after);
asm(".text\n"
    ".globl _CallAndReadFrame\n"
    "_CallAndReadFrame:\n"
    "    pushl %ebp\n"
    "    movl %esp, %ebp\n"
    "    pushl %ebx\n"
    "    pushl %esi\n"
    "    pushl %edi\n"
    "    movl 16(%ebp), %ecx\n"
    "    movl 12(%ebp), %edx\n"
    "1:  testl %ecx, %ecx\n"
    "    jz 2f\n"
    "    pushl -4(%edx,%ecx,4)\n"
    "    decl %ecx\n"
    "    jmp 1b\n"
    "2:  movl $0x51A7E0B1, %ebx\n"
    "    movl $0x51A7E051, %esi\n"
    "    movl $0x51A7E0D1, %edi\n"
    "    call *8(%ebp)\n"
    "    movl 20(%ebp), %ecx\n"
    "    movl %eax, (%ecx)\n"
    "    movl %ebx, 8(%ecx)\n"
    "    movl %esi, 12(%ecx)\n"
    "    movl %edi, 16(%ecx)\n"
    "    leal -12(%ebp), %edx\n"
    "    movl %esp, %eax\n"
    "    subl %edx, %eax\n"
    "    movl %eax, 4(%ecx)\n"
    "    leal -12(%ebp), %esp\n"
    "    popl %edi\n"
    "    popl %esi\n"
    "    popl %ebx\n"
    "    popl %ebp\n"
    "    ret\n");

bool CallFrameIsWatched()
{
    return true;
}

WatchedCall WatchCall(FARPROC exported, const std::vector<const void*>& arguments)
{
    FrameAfterCall after = {};
    CallAndReadFrame(exported, arguments.data(), static_cast<unsigned>(arguments.size()), &after);
    WatchedCall call;
    call.result = after.result;
    call.stackDrift = after.stackDrift;
    if (after.ebx != kMarkEbx)
        call.registersChanged += " ebx";
    if (after.esi != kMarkEsi)
        call.registersChanged += " esi";
    if (after.edi != kMarkEdi)
        call.registersChanged += " edi";
    return call;
}

#else

bool CallFrameIsWatched()
{
    return false;
}

WatchedCall WatchCall(FARPROC exported, const std::vector<const void*>& arguments)
{
    typedef int(WINAPI * SixArguments)(const void*, const void*, const void*, const void*,
                                        const void*, const void*);
    const void* slots[6] = {};
    for (size_t i = 0; i < arguments.size() && i < 6; ++i)
        slots[i] = arguments[i];
    WatchedCall call;
    call.result = reinterpret_cast<SixArguments>(reinterpret_cast<void (*)()>(exported))(
        slots[0], slots[1], slots[2], slots[3], slots[4], slots[5]);
    return call;
}

#endif
