// The thunks through which the component calls a driver on 32-bit Windows (see driver_call.h).
//
// Each is a cdecl function: it saves the stack pointer in ebp (callee-saved, so any callee
// keeps it), pushes the argument words, calls the entry point, and returns in edx the distance
// between the stack pointer it finds and ebp, which is 0 when the callee removed exactly its
// arguments. Then it puts the stack pointer back from ebp; eax passes through untouched.
#include "quorvel/driver_call.h"

#if QUORVEL_STACK_CHECK

// One thunk: `pushes` pushes the arguments, last first (the entry point is at 8(%ebp), the
// first argument at 12(%ebp)).
#define QUORVEL_THUNK(name, pushes)       \
  "\t.text\n"                             \
  "\t.p2align 4\n"                        \
  "\t.globl _" name                       \
  "\n"                                    \
  "\t.def _" name                         \
  "; .scl 2; .type 32; .endef\n"          \
  "_" name                                \
  ":\n"                                   \
  "\t.cfi_startproc\n"                    \
  "\tpushl %ebp\n"                        \
  "\t.cfi_def_cfa_offset 8\n"             \
  "\t.cfi_offset %ebp, -8\n"              \
  "\tmovl %esp, %ebp\n"                   \
  "\t.cfi_def_cfa_register %ebp\n" pushes \
  "\tcalll *8(%ebp)\n"                    \
  "\tmovl %ebp, %edx\n"                   \
  "\tsubl %esp, %edx\n"                   \
  "\tmovl %ebp, %esp\n"                   \
  "\tpopl %ebp\n"                         \
  "\t.cfi_def_cfa %esp, 4\n"              \
  "\tretl\n"                              \
  "\t.cfi_endproc\n"

asm(QUORVEL_THUNK("quorvel_checked_call0", ""));
asm(QUORVEL_THUNK("quorvel_checked_call1", "\tpushl 12(%ebp)\n"));
asm(QUORVEL_THUNK("quorvel_checked_call2", "\tpushl 16(%ebp)\n\tpushl 12(%ebp)\n"));
asm(QUORVEL_THUNK("quorvel_checked_call4",
                  "\tpushl 24(%ebp)\n\tpushl 20(%ebp)\n\tpushl 16(%ebp)\n\tpushl 12(%ebp)\n"));

#endif
