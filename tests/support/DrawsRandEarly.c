/* Draws five numbers from the C library's rand() while it loads, before the
 * program's first line runs, as any library loaded with a program might.
 * Preloaded into the lip-sync corpus tool, whose noisy voices draw their
 * noise from the same rand(). It leaves the file named by VZ_TEST_RAND_MARK,
 * so a test knows it ran. */
#include <stdio.h>
#include <stdlib.h>

__attribute__((constructor)) static void drawEarly(void)
{
    for (int i = 0; i < 5; ++i)
        (void)rand();
    const char* mark = getenv("VZ_TEST_RAND_MARK");
    if (mark) {
        FILE* f = fopen(mark, "w");
        if (f)
            fclose(f);
    }
}
