/* The C functions of the nodes c_calls.lus calls, with the types of the
   prototypes korval writes before this file. */
void scale(int a, double k, double* b)
{
   *b = a * k;
}

void pack(struct korval_s1 s, int v[2], int* t, int (*w)[2])
{
   *t = s.S1 ? s.S0 : -s.S0;
   (*w)[0] = v[1];
   (*w)[1] = v[0];
}

void twice(int x, int* y)
{
   *y = 2 * x;
}
