class Table {
public:
    // A table of a volume, not a file: the member is only named so.
    bool open(const std::u16string &name);
};
