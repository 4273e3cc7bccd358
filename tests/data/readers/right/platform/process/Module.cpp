// The loader loads only the /proc name of the descriptor the door checked.
void *Load(int held)
{
    return dlopen(ProcName(held).c_str(), RTLD_NOW | RTLD_LOCAL);
}
