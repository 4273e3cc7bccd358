// The tag reader reads the stream over the descriptor the door checked.
void Read(TagLib::IOStream &stream, TagLib::File *file)
{
    const TagLib::FileRef tags(&stream, true);
}
