/* The tests' view of a host service call: records the selector a stub hands over in %rax, then
 * jumps on to the routine the test chose, with every argument register untouched. */
    .text
    .globl selector_probe
    .type selector_probe, @function
selector_probe:
    movq %rax, probe_last_selector(%rip)
    jmp *probe_target(%rip)
    .size selector_probe, . - selector_probe

    .data
    .p2align 3
    .globl probe_last_selector
probe_last_selector:
    .quad 0
    .globl probe_target
probe_target:
    .quad 0

    .section .note.GNU-stack,"",@progbits
