/** The key-value store of the browser (development) mode. */
export interface DevStore {
  get(key: string): Promise<unknown>;
  set(key: string, value: unknown): Promise<void>;
  del(key: string): Promise<void>;
}

const DB_NAME = "tallyquill-dev";
const DB_VERSION = 1;
const STORE = "kv";

function openDevDatabase(): Promise<IDBDatabase> {
  return new Promise((resolve, reject) => {
    const request = indexedDB.open(DB_NAME, DB_VERSION);
    request.onupgradeneeded = () => {
      if (!request.result.objectStoreNames.contains(STORE)) request.result.createObjectStore(STORE);
    };
    request.onsuccess = () => resolve(request.result);
    request.onerror = () => reject(request.error);
  });
}

/** Opens the database again for every operation and runs one request in its own transaction. */
async function runRequest<T>(mode: IDBTransactionMode, make: (store: IDBObjectStore) => IDBRequest<T>): Promise<T> {
  const db = await openDevDatabase();
  try {
    return await new Promise<T>((resolve, reject) => {
      const transaction = db.transaction(STORE, mode);
      const request = make(transaction.objectStore(STORE));
      // A write counts only once its transaction has committed, not when the request succeeded.
      transaction.oncomplete = () => resolve(request.result);
      transaction.onabort = () => reject(request.error ?? transaction.error);
    });
  } finally {
    db.close();
  }
}

export const devStore: DevStore = {
  get: (key) => runRequest("readonly", (store) => store.get(key)),
  set: async (key, value) => {
    await runRequest("readwrite", (store) => store.put(value, key));
  },
  del: async (key) => {
    await runRequest("readwrite", (store) => store.delete(key));
  },
};
