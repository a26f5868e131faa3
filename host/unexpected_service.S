/* The routine in every vector slot that no service fills. The modules' stubs hand the host the
 * selector v*2^32+s in %rax (modules/binding/service_stubs.S); %rax carries no argument of these routines,
 * so the shim makes it the first argument of monrd_unexpected_service and jumps there. The
 * caller's return address stays on the stack, so the C++ routine returns straight to it, and
 * the stack is aligned as at any routine's entry. */
    .text
    .p2align 4
    .globl monrd_unexpected_service_entry
    .type monrd_unexpected_service_entry, @function
monrd_unexpected_service_entry:
    .cfi_startproc
    movq %rax, %rdi
    jmp monrd_unexpected_service@PLT
    .cfi_endproc
    .size monrd_unexpected_service_entry, . - monrd_unexpected_service_entry

.section .note.GNU-stack,"",@progbits
