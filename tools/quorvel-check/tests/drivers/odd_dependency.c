/* A library an odd driver imports from, built where the loader does not look (Windows). */
__declspec(dllexport) int OddDependency(void) {
  return 1;
}
