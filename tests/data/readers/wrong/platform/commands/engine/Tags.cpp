// The tag reader given the song's name: it opens the path again, after the check.
void Read(const std::string &path)
{
    const TagLib::FileRef file(path.c_str(), true);
    TagLib::MPEG::File mpeg(path.c_str());
}
