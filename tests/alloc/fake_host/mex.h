// The host interface of the extension modules, as far as they use it,
// for their tests in one process: the functions are those of
// fake_host.cpp, the arrays of its own making.  Sizes and indices are
// 64-bit, as in MATLAB's and Octave's 64-bit builds.
#ifndef FAKE_HOST_MEX_H
#define FAKE_HOST_MEX_H

#include <cstddef>

typedef size_t mwSize;
typedef size_t mwIndex;
typedef enum { mxREAL, mxCOMPLEX } mxComplexity;
typedef struct fake_array mxArray;

extern "C" {
// Every module defines its own (named apart by the test build).
void mexFunction(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]);

int mexPrintf(const char *format, ...);

mxArray *mxCreateDoubleMatrix(mwSize m, mwSize n, mxComplexity complexity);
mxArray *mxCreateSparse(mwSize m, mwSize n, mwSize nzmax, mxComplexity complexity);
mxArray *mxCreateLogicalScalar(bool value);
mxArray *mxCreateStructMatrix(mwSize m, mwSize n, int nfields, const char **fieldnames);
void mxDestroyArray(mxArray *array);

bool mxIsChar(const mxArray *array);
bool mxIsDouble(const mxArray *array);
bool mxIsSparse(const mxArray *array);
bool mxIsComplex(const mxArray *array);
bool mxIsStruct(const mxArray *array);

size_t mxGetM(const mxArray *array);
size_t mxGetN(const mxArray *array);
size_t mxGetNumberOfElements(const mxArray *array);
double *mxGetPr(const mxArray *array);
mwIndex *mxGetIr(const mxArray *array);
mwIndex *mxGetJc(const mxArray *array);
int mxGetString(const mxArray *array, char *buffer, mwSize length);

int mxGetNumberOfFields(const mxArray *array);
mxArray *mxGetFieldByNumber(const mxArray *array, mwIndex index, int field);
int mxGetFieldNumber(const mxArray *array, const char *name);
void mxSetFieldByNumber(mxArray *array, mwIndex index, int field, mxArray *value);
}

#endif
