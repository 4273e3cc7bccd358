// Opens the path through libsndfile; a null handle gives false.
bool Play(const std::string &path)
{
    SNDFILE *file = sf_open(path.c_str(), SFM_READ, &info);
    return file != nullptr;
}
