#pragma once

// The one door a test may open into a class's private members. A class that has state a test
// must see or set, and no public way to reach it, names `friend struct TestSeam<ThatClass>;`;
// only a test specialises the template, with the few accessors it needs. The program itself never
// defines a specialisation.

namespace korvane {

template <class T>
struct TestSeam;

}  // namespace korvane
