/**
 * The seams a desktop test drives, each registered by the part of the program it belongs to. Only
 * a test run loads them; a normal start never carries any.
 */
export async function attachTestSeams(): Promise<void> {
  const [print, pictures, history, transfer] = await Promise.all([
    import("../app/print/testHandle"),
    import("../app/scan/picture/testSeam"),
    import("../features/history/testSeam"),
    import("../features/transfer/testSeam"),
  ]);
  print.attachPrintTestHandle();
  pictures.attachPictureTestSeam();
  history.attachHistoryTestSeam();
  transfer.attachTransferTestSeam();
}
