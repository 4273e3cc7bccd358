// A font face opened by FreeType from the path: a FIFO there holds the caller.
bool Faces(FT_Library library, const char *path, FT_Face *face)
{
    return FT_New_Face(library, path, 0, face) == 0;
}
