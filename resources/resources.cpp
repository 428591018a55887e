// Anchors the embedded string tables in their library.
namespace resources {
int anchor = 0;
}
