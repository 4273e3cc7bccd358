// Scripts run and loaded by path.
void Run(lua_State *L, const char *path)
{
    luaL_dofile(L, path);
    luaL_loadfile(L, path);
}
