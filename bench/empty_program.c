/* The floor of starting a process: a static program that links nothing, not even the C
   library, and exits at once. startup_bench measures the show's start against it. */
void _start(void) {
    __asm__ volatile("mov $60, %eax\n\txor %edi, %edi\n\tsyscall");
    __builtin_unreachable();
}
