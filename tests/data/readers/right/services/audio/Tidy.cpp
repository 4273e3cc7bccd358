// Through the door: its functions, members and algorithms that are only named
// like the C library's calls, and what comments and strings say (never
// std::filesystem::remove(path), mkdir(path) or dlopen(path) here).
#define OPEN_MODE 0600
#define REMOVED_TEXT "removed: unlink(path)"
void Tidy(const std::string &path, std::vector<Item *> &items, Item *item, BString &text)
{
    platform::fs::DeleteFile(path);
    platform::fs::RemoveFolder
        (path);
    platform::fs::MakeFoldersInDeviceRoot(path);
    platform::fs::MoveFile(path, path + ".old");
    items.erase(std::remove(items.begin(), items.end(), item), items.end());
    item->remove(3);
    item->rename(path);
    list.unlink(item);
    Log("the data link (slow: a poor link)");
    auto library = platform::process::Module::Load(u"TrelinDesktop");
    void *symbol = dlsym(handle, "Initialize");
}
class Item {
public:
    void remove(int index);
    bool rename(const std::string &name);
};
