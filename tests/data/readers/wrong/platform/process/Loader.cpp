// A library loaded by its name: a FIFO there holds the loader, a link loads what
// it leads to, and a file swapped in after a check is what loads.
#define LOAD_LIBRARY dlopen
void *Load(const std::string &path)
{
    return dlopen(path.c_str(), RTLD_NOW);
}
