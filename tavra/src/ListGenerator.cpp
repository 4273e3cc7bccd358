// The engine's own generator instances.
#include "tavra/include/ListGenerator.h"

namespace tavra {

template class CollectionView<int>;
template class CollectionView<Bstrlib::BString>;
template class ItemGeneratorBase<int>;
template class ItemGeneratorBase<Bstrlib::BString>;
template class LibraryGenerator<int>;
template class LibraryGenerator<Bstrlib::BString>;

} // namespace tavra
