/* A small library that the dynamic-library tests open at run time. */

int vz_test_dynlib_add(int a, int b)
{
    return a + b;
}

const char* vz_test_dynlib_name(void)
{
    return "vz_test_dynlib";
}
