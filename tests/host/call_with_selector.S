/* int32_t monrd_test_call_with_selector(routine, selector): calls a vector slot's routine the
 * way the modules' stubs reach it, with the selector v*2^32+s in %rax. A jump, like the stubs':
 * the routine returns straight to the test. */
    .text
    .p2align 4
    .globl monrd_test_call_with_selector
    .type monrd_test_call_with_selector, @function
monrd_test_call_with_selector:
    .cfi_startproc
    movq %rdi, %r11
    movq %rsi, %rax
    jmp *%r11
    .cfi_endproc
    .size monrd_test_call_with_selector, . - monrd_test_call_with_selector

.section .note.GNU-stack,"",@progbits
