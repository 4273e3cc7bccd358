/*
 * Holds the one compiled copy of the list generators for each launch item kind. The header
 * declares the same instantiations extern, so other sources that include it link to these instead
 * of making their own. A new kind needs its pair of lines in both places.
 */
#include "services/launcher/LaunchItemGenerators.h"

namespace tavra {

template class ItemGeneratorBase<Qxv::Services::Launcher::ProgramItem>;
template class LibraryGenerator<Qxv::Services::Launcher::ProgramItem>;
template class ItemGeneratorBase<Qxv::Services::Launcher::ProgramFolderItem>;
template class LibraryGenerator<Qxv::Services::Launcher::ProgramFolderItem>;
template class ItemGeneratorBase<Qxv::Services::Launcher::TrelinItem>;
template class LibraryGenerator<Qxv::Services::Launcher::TrelinItem>;
template class ItemGeneratorBase<Qxv::Services::Launcher::OperatorItem>;
template class LibraryGenerator<Qxv::Services::Launcher::OperatorItem>;
template class ItemGeneratorBase<Qxv::Services::Launcher::PhoneItem>;
template class LibraryGenerator<Qxv::Services::Launcher::PhoneItem>;
template class ItemGeneratorBase<Qxv::Services::Launcher::CompositeItem>;
template class LibraryGenerator<Qxv::Services::Launcher::CompositeItem>;

} // namespace tavra
